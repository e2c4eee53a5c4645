#include "platform/trust_store.h"

#include <CoreFoundation/CoreFoundation.h>
#include <Security/Security.h>

namespace platform {

namespace {

/// Shipped with every macOS, and updated with it.
constexpr const char* system_bundle = "/etc/ssl/cert.pem";

/// The roots that the system itself trusts, as PEM certificates; empty when it will not hand them over.
std::string anchor_certificates() {
    CFArrayRef anchors = nullptr;
    if (SecTrustCopyAnchorCertificates(&anchors) != errSecSuccess || !anchors)
        return {};
    CFDataRef exported = nullptr;
    const OSStatus status = SecItemExport(anchors, kSecFormatPEMSequence, kSecItemPemArmour, nullptr, &exported);
    CFRelease(anchors);
    if (status != errSecSuccess || !exported)
        return {};
    std::string pem(reinterpret_cast<const char*>(CFDataGetBytePtr(exported)),
                    static_cast<std::size_t>(CFDataGetLength(exported)));
    CFRelease(exported);
    return pem;
}

} // namespace

base::http::TrustStore trust_store() {
    // The curl in the bundle was built to trust a file of the machine that built it, which a player's Mac need not
    // have; it is never left to fall back on that.
    static const std::string anchors = anchor_certificates();
    if (anchors.empty())
        return {.file = system_bundle};
    return {.pem = anchors};
}

} // namespace platform
