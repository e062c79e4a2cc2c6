#pragma once
// The short name a temporary file carries in its target's folder, and what
// keeps a signal that ends the program from leaving that name behind.

#include <cerrno>
#include <string>
#include <string_view>

// A fresh name of fixed length, so that it fits in every folder that can hold
// the target, however long the target's own name.
std::string Fresh_Temporary_Name();

// Whether Name has the form of a fresh name: a save's, made by this program.
bool Is_Temporary_Name(std::string_view Name);

// Tries fresh names until Make gives one (true), fails other than on a
// name already taken (false, errno set), or too many are taken.
template <typename Make>
bool With_Fresh_Name(std::string& Name, Make make) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    Name = Fresh_Temporary_Name();
    if (make(Name)) return true;
    if (errno != EEXIST) break;
  }
  Name.clear();
  return false;
}

// While a name is recorded, a signal that would end the program removes it
// first. One name at a time: saves follow one another.
void Record_Temporary(int Folder_Fd, const std::string& Name);
void Forget_Temporary();
