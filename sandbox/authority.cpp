#include "sandbox/authority.h"

#include "base/random.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace sandbox {
namespace {

constexpr long day = 24 * 60 * 60;

void require(bool succeeded) {
    if (!succeeded)
        throw std::runtime_error(std::string("OpenSSL: ") + ERR_error_string(ERR_get_error(), nullptr));
}

template <class T>
std::shared_ptr<T> own(T* object, void (*release)(T*)) {
    require(object != nullptr);
    return {object, release};
}

std::shared_ptr<EVP_PKEY> new_key() {
    return own(EVP_EC_gen("P-256"), EVP_PKEY_free);
}

void add_extension(X509* certificate, int kind, const std::string& value) {
    const auto extension = own(X509V3_EXT_conf_nid(nullptr, nullptr, kind, value.c_str()), X509_EXTENSION_free);
    require(X509_add_ext(certificate, extension.get(), -1) == 1);
}

} // namespace

Authority::Authority() : key_(new_key()) {
    // Under a name of its own, so that a client with another sandbox's CA reports just that.
    certificate_ = issue("Tavrel sandbox CA " + base::random_hex(4).value(), key_.get());
}

/// The first certificate is the authority's own; every later one is for the host `name`.
std::shared_ptr<X509> Authority::issue(const std::string& name, EVP_PKEY* key) {
    auto owned = own(X509_new(), X509_free);
    X509* certificate = owned.get();
    X509_set_version(certificate, X509_VERSION_3);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), ++last_serial_);
    X509_gmtime_adj(X509_getm_notBefore(certificate), -day);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 30 * day);
    X509_set_pubkey(certificate, key);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(certificate), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(name.c_str()), -1, -1, 0);
    X509_set_issuer_name(certificate, X509_get_subject_name(certificate_ ? certificate_.get() : certificate));
    if (certificate_)
        add_extension(certificate, NID_subject_alt_name, "DNS:" + name);
    else
        add_extension(certificate, NID_basic_constraints, "critical,CA:TRUE");
    require(X509_sign(certificate, key_.get(), EVP_sha256()) > 0);
    return owned;
}

std::string Authority::certificate_pem() const {
    const auto memory = own(BIO_new(BIO_s_mem()), BIO_free_all);
    require(PEM_write_bio_X509(memory.get(), certificate_.get()) == 1);
    char* text = nullptr;
    const long size = BIO_get_mem_data(memory.get(), &text);
    return {text, static_cast<std::size_t>(size)};
}

SSL_CTX* Authority::context_for(const std::string& host) {
    const std::scoped_lock lock(mutex_);
    auto& context = contexts_[host];
    if (!context) {
        const auto key = new_key();
        context = own(SSL_CTX_new(TLS_server_method()), SSL_CTX_free);
        require(SSL_CTX_use_certificate(context.get(), issue(host, key.get()).get()) == 1);
        require(SSL_CTX_use_PrivateKey(context.get(), key.get()) == 1);
    }
    return context.get();
}

} // namespace sandbox
