#include "sandbox/services/all.h"

#include "sandbox/services/accounts.h"
#include "sandbox/services/addon_catalog.h"
#include "sandbox/services/game_auth.h"
#include "sandbox/services/game_publisher.h"
#include "sandbox/services/java_vendor.h"
#include "sandbox/services/loader_repository.h"
#include "sandbox/services/modpack.h"
#include "sandbox/services/news_feed.h"
#include "sandbox/services/profiles.h"

namespace sandbox {

void add_all_services(Sandbox& box, std::optional<std::string> java_archive) {
    auto& accounts = box.add<AccountService>();
    box.add<GameAuthService>(accounts);
    box.add<GamePublisher>();
    box.add<LoaderRepository>();
    box.add<JavaVendor>(std::move(java_archive));
    box.add<Modpack>();
    box.add<ProfileService>(accounts);
    box.add<AddonCatalog>();
    box.add<NewsFeed>();
}

} // namespace sandbox
