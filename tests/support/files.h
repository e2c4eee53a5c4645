#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace support {

namespace fs = std::filesystem;

/// A fresh folder that is removed with everything in it, however deep it nests. One that cannot be removed fails the
/// test that made it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const fs::path& path() const { return path_; }
    fs::path operator/(const fs::path& relative) const { return path_ / relative; }

private:
    fs::path path_;
};

/// While this lives no file of the process can grow beyond `bytes`: a real failure of a write, even for root.
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::uint64_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    std::uint64_t usual_;
};

/// While this lives the process can open no descriptor numbered `count` or higher, as on a system that gives it
/// only so many. Those that are open already stay open.
class DescriptorLimit {
public:
    explicit DescriptorLimit(std::uint64_t count);
    ~DescriptorLimit();
    DescriptorLimit(const DescriptorLimit&) = delete;
    DescriptorLimit& operator=(const DescriptorLimit&) = delete;

private:
    std::uint64_t usual_;
};

/// The number that the next descriptor that the process opens would get.
int next_descriptor();

/// Writes a file, creating its folders. Both throw on failure, which fails the test.
void write_file(const fs::path& path, std::string_view bytes);
std::string read_file(const fs::path& path);

/// The names of a folder's entries that start with `prefix`, hidden ones included.
std::vector<std::string> names_starting(const fs::path& folder, std::string_view prefix);

} // namespace support
