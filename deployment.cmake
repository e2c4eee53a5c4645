# Every address the launcher knows. To build for a real community, edit the defaults here or pass -D<NAME>=<value>
# to CMake. The values reach the code through src/base/deployment.h.in.

macro(deployment name default)
    if(NOT DEFINED ${name})
        set(${name} "${default}")
    endif()
endmacro()

# The community's services.
deployment(TAVREL_COMMUNITY_HOST "launcher.tavrelholm.example")
deployment(TAVREL_ACCOUNT_URL "https://auth.tavrelholm.example/api/")
deployment(TAVREL_MANIFEST_URL "https://${TAVREL_COMMUNITY_HOST}/manifest.json")
deployment(TAVREL_CATALOG_URL "https://${TAVREL_COMMUNITY_HOST}/appearance-catalog-v2.json")
deployment(TAVREL_NEWS_URL "https://${TAVREL_COMMUNITY_HOST}/news.json")
deployment(TAVREL_TERMS_URL "https://www.tavrelholm.example/legal/agreement.pdf")

# The community's pages on DonateX, Discord, Twitch and Telegram, behind the buttons of the home page. A real
# community puts its own pages on those services here.
deployment(TAVREL_DONATEX_URL "https://donate.tavrelholm.example/")
deployment(TAVREL_DISCORD_URL "https://discord.tavrelholm.example/")
deployment(TAVREL_TWITCH_URL "https://twitch.tavrelholm.example/")
deployment(TAVREL_TELEGRAM_URL "https://telegram.tavrelholm.example/")

# The game server, and the address it had before, which is still found in players' server lists.
deployment(TAVREL_GAME_SERVER "192.0.2.10:25565")
deployment(TAVREL_FORMER_GAME_SERVER "192.0.2.11:25565")

# The outside services.
deployment(TAVREL_VERSION_MANIFEST_URL "https://piston-meta.mojang.com/mc/game/version_manifest_v2.json")
deployment(TAVREL_ASSETS_URL "https://resources.download.minecraft.net")
deployment(TAVREL_NEOFORGE_URL "https://maven.neoforged.net/releases/net/neoforged/neoforge")
deployment(TAVREL_JAVA_API_URL "https://api.adoptium.net/v3/assets/latest/21/hotspot")
deployment(TAVREL_JAVA_RELEASES_URL "https://github.com/adoptium/temurin21-binaries/releases/download/")

# The only outside hosts that files are downloaded from. An entry with a path allows just what lies below that path.
set(download_sources
    piston-meta.mojang.com
    launchermeta.mojang.com
    piston-data.mojang.com
    launcher.mojang.com
    libraries.minecraft.net
    resources.download.minecraft.net
    maven.neoforged.net
    api.adoptium.net
    github.com/adoptium/temurin21-binaries/releases/download/
    objects.githubusercontent.com
    release-assets.githubusercontent.com
    cdn.modrinth.com
    edge.forgecdn.net
    mediafilez.forgecdn.net)
deployment(TAVREL_DOWNLOAD_SOURCES "${download_sources}")

# The community's own JARs, to embed instead of those built from java/. The mod built here carries the client of the
# launcher's channel, but performs no handshake with a game server.
deployment(TAVREL_AUTH_MOD_JAR "")
deployment(TAVREL_BOOTSTRAP_JAR "")
