#include "KeepOnDelete.h"

#include <mutex>
#include <set>
#include <string>

CPLErr Keep_Pyramid_File(const char* Name) {
  // GDAL 3.6 calls the same hook for gdalmanage delete as for the delete
  // before a copy, and goes on with the copy whatever it returns: the
  // failure keeps the delete honest, and a warning, unlike an error, keeps a
  // copy that then succeeds from looking failed (GDAL's Python raises on an
  // error). gdal_translate asks twice for each copy: one warning for a name.
  static std::mutex lock;
  static std::set<std::string> told;
  const std::lock_guard<std::mutex> hold(lock);
  if (told.insert(Name).second)
    CPLError(CE_Warning, CPLE_AppDefined,
             "%s: kept, as the Orvane driver deletes no pyramid file: gdal_translate -of Orvane "
             "replaces it only once the new one is whole, and rm removes it",
             Name);
  return CE_Failure;
}
