#pragma once

#include <string>
#include <string_view>

namespace base {

/// Overwrites all the memory that `text` holds with zeros and empties it.
void wipe(std::string& text);

/// Bytes that leave no copy in freed memory: every buffer is overwritten before it is given up.
class Secret {
public:
    Secret() = default;
    explicit Secret(std::string_view bytes) : bytes_(bytes) {}
    explicit Secret(const char* text) : bytes_(text) {}
    /// Wipes the string it is given.
    explicit Secret(std::string&& bytes);

    Secret(const Secret& other) = default;
    Secret(Secret&& other) noexcept;
    Secret& operator=(Secret other) noexcept;
    ~Secret() { clear(); }

    void append(std::string_view bytes);
    void clear();

    std::string_view view() const { return bytes_; }
    const char* c_str() const { return bytes_.c_str(); }
    std::size_t size() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }

    /// Takes the same time wherever the two differ.
    bool operator==(const Secret& other) const;

private:
    std::string bytes_;
};

} // namespace base
