#pragma once
// A fresh folder under the system's temporary directory, unique to this process, removed with
// everything in it when the object goes. Tests that write files use it, so parallel test runs
// (and several checkouts on one machine) never share a path.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace tovnik::test {

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tovnik-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

} // namespace tovnik::test
