#pragma once

#include "sandbox/sandbox.h"

namespace sandbox {

/// The Maven repository of the mod loader: its list of versions, the installers and their libraries.
class LoaderRepository {
public:
    /// The newest stable version until another is released.
    static constexpr std::string_view version = "21.1.266";

    /// Changes the install profile before it is packed.
    using Edit = std::function<void(json::Object& install_profile)>;

    explicit LoaderRepository(Sandbox& box);

    /// Publishes, or replaces, the installer of a version and lists it.
    void release(std::string_view released, const Edit& edit = {});

    static std::string installer_url(std::string_view released);

private:
    Sandbox& box_;
    std::vector<std::string> listed_;
};

} // namespace sandbox
