#pragma once
// Running the project's command-line tools from tests with bad input: the exit status and what they
// said on standard error, and a small disk that fills up.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/Commands.hpp"

namespace tovnik::test {

struct ToolOutcome {
    int exitStatus = -1;
    std::string errors; // standard error
};

inline ToolOutcome runTool(const std::string& program, const std::string& arguments)
{
    const std::string text = commandOutput(program + " " + arguments + " 2>&1 >/dev/null; echo \"exit $?\"");
    const size_t cut = text.rfind("exit ");
    return {std::stoi(text.substr(cut + 5)), text.substr(0, cut)};
}

inline std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

// A 64 KiB file system that a larger output overflows; it goes away with the object. Mounting needs
// root, as the tests run.
class SmallDisk {
public:
    explicit SmallDisk(const std::filesystem::path& at) : path_(at)
    {
        std::filesystem::create_directories(path_);
        mounted_ = mount("tovnik-small", path_.c_str(), "tmpfs", 0, "size=64k") == 0;
    }
    ~SmallDisk()
    {
        if (mounted_) {
            umount2(path_.c_str(), MNT_DETACH);
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }
    const std::filesystem::path& path() const { return path_; }
    // Takes all but about freeBytes of the room, for outputs smaller than the whole disk.
    void fill(size_t freeBytes)
    {
        std::ofstream filler(path_ / "filler", std::ios::binary);
        const std::string bytes(kSize - freeBytes, 'x');
        filler.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

private:
    static constexpr size_t kSize = 64 * 1024;
    std::filesystem::path path_;
    bool mounted_ = false;
};

// A bad-input case: the tool's arguments and the output that must not be left behind.
struct BadInputCase {
    const char* label;
    std::string arguments;
    std::filesystem::path output;
};

// The files an output's writer makes beside it while it writes (".tovnik-" and a number) that are
// still there.
inline int temporariesBeside(const std::filesystem::path& output)
{
    std::error_code missing;
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(output.parent_path(), missing)) {
        count += entry.path().filename().string().rfind(".tovnik-", 0) == 0 ? 1 : 0;
    }
    return count;
}

// Each case exits non-zero (or with `status` when given) with exactly one line on standard error that
// starts with the tool's name, and leaves neither its output nor a temporary beside it.
inline void expectCleanRefusals(const std::string& program, const std::string& toolName,
                                const std::vector<BadInputCase>& cases, int status = -1)
{
    for (const BadInputCase& c : cases) {
        const ToolOutcome outcome = runTool(program, c.arguments);
        if (status < 0) {
            EXPECT_NE(outcome.exitStatus, 0) << c.label;
        } else {
            EXPECT_EQ(outcome.exitStatus, status) << c.label;
        }
        EXPECT_EQ(outcome.errors.rfind(toolName + ": ", 0), 0u) << c.label << ": " << outcome.errors;
        EXPECT_EQ(std::count(outcome.errors.begin(), outcome.errors.end(), '\n'), 1)
            << c.label << ": " << outcome.errors;
        if (!c.output.empty()) {
            EXPECT_FALSE(std::filesystem::exists(c.output)) << c.label;
            EXPECT_EQ(temporariesBeside(c.output), 0) << c.label;
        }
    }
}

} // namespace tovnik::test
