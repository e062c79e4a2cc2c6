#pragma once
// The names a Deep Zoom image NAME.dzi takes in its folder.

#include <filesystem>
#include <string>

struct TDeep_Zoom_Names {
  explicit TDeep_Zoom_Names(const std::string& Output) {
    const std::filesystem::path output(Output);
    const std::string name = output.filename();
    const std::string base = name.substr(0, name.size() - 4);
    Shown_Folder = output.parent_path();
    Folder = output.has_parent_path() ? Shown_Folder : std::filesystem::path(".");
    Descriptor = name;
    Files = base + "_files";
    Page = base + ".html";
    Base = base;
  }

  // Name in the folder, as the output names the folder (not at all for the
  // working folder): what messages show.
  std::string Shown(const std::string& Name) const { return (Shown_Folder / Name).string(); }
  // Name in the folder, for the calls that reach it.
  std::string Path(const std::string& Name) const { return (Folder / Name).string(); }

  std::filesystem::path Folder;
  std::filesystem::path Shown_Folder;
  std::string Base, Descriptor, Files, Page;
};
