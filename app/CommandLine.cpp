/*
 * Turns argv into an Options struct with CLI11. Options are bound by reference to the fields of
 * the result, so the parse writes straight into what is returned, and a field whose option is not
 * given keeps the default declared in the header. Range, membership and custom checks refuse bad
 * values during the parse. Help and errors do not end the process: they print and set an exit
 * code, which the caller has to look at before using the options.
 */
#include "app/CommandLine.h"

#include "engine/ui/Screen.h"
#include "sdk/platform/NotificationPermission.h"
#include "sdk/platform/StoreReview.h"
#include "sdk/services/ServicesConfig.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <limits>

namespace app {

ParseResult ParseCommandLine(int argc, char** argv) {
    ParseResult result;
    Options& options = result.options;
    CLI::App cli{"Demolition: drive a chain of hammers through a city, smash it, cash in the debris."};
    cli.add_flag("--headless", options.headless, "Run without a window, on a fixed 1/60 s frame time");
    // Zero is accepted and differs from leaving the option out: the optional is then set, and
    // Session::HeadlessFrames returns 0 instead of a default length. Negative counts are refused.
    cli.add_option("--frames", options.frames, "Stop after N frames")
        ->check(CLI::Range(0, std::numeric_limits<int>::max()));
    cli.add_option("--data-dir", options.dataDir, "Folder for stored settings and save files");
    cli.add_flag("--dev", options.dev, "Development build switches");
    cli.add_option("--seed", options.seed, "Seed of the random source");
    // At least one path and no upper limit: the -1 leaves the count open, so three paths after the
    // option give a vector of three.
    cli.add_option("--validate", options.validate, "Check stage files, report every fault, and exit")
        ->expected(1, -1);
    cli.add_option("--rehearse", options.rehearse,
                   "Demolish stage files headless next to the road until each level ends; report, and exit")
        ->expected(1, -1);
    cli.add_option("--stage", options.stage,
                   "Open this stage file directly, outside the build list (development)");
    cli.add_option("--content", options.contentDir, "Folder of the game's content (stages, breakables)");
    cli.add_flag("--dev-hold", options.devHold, "Development: hold a finger on the play area from the start");
    cli.add_flag("--dev-settings", options.devSettings,
                 "Development: open the settings popup once the first stage is ready");
    cli.add_option("--dev-demolish", options.devDemolish,
                   "Development: knock down the outermost breakable beside the road every SECONDS")
        ->check(CLI::Range(0.0f, 3600.0f));
    cli.add_option("--scene", options.scene, "Open a built-in scene instead of the game")
        ->check(CLI::IsMember({"showcase"}));
    cli.add_option("--screenshot", options.screenshot, "Write the last frame to this PNG file");
    cli.add_flag("--autoplay", options.autoplay,
                 "Let the bot play: it drives, unloads at the station, buys upgrades and clears the cities "
                 "(headless: until every stage is cleared or --frames run out)");
    // The lower bound of 1 keeps Session::Done from being true before anything is cleared. At the
    // upper bound Session multiplies by 216,000 frames per stage, which exceeds an int, so it
    // computes in 64 bits and clamps.
    cli.add_option("--stages", options.stages,
                   "Headless autoplay: stages the bot clears before the run ends (default: every stage of "
                   "the build; after the last one the campaign goes on in random order)")
        ->check(CLI::Range(1, 1000000));
    cli.add_option("--stage-stats", options.stageStats,
                   "Autoplay: append a JSON line per cleared stage to this file (resident memory, scene "
                   "objects, tweens, routines, pooled objects, error lines)");
    // The needs call looks the other option up by name right here, so --autoplay has to be added
    // earlier in this function. A trace without the bot fails the parse.
    cli.add_option(
           "--trace", options.trace,
           "With --autoplay: write one CSV row per simulated second of play to this file (stage, time, "
           "gold, rings, road, parts, pile, purchases)")
        ->needs("--autoplay");
    cli.add_flag("--bot-offers", options.botOffers,
                 "With --autoplay: the bot takes every offer and popup reward it can, watching the rewarded "
                 "ads to their end (without it, it closes them unclaimed)");
    cli.add_option("--max-fps", options.maxFps, "Frame-rate cap of a window run (0: none)")
        ->check(CLI::Range(0, 100000));
    cli.add_option(
           "--services", options.services,
           "The online services: embedded (an emulator in this process, the default), the http(s) "
           "URL of one, or off (nothing is reachable: the game waits behind the no-connection prompt)")
        ->check(
            [](const std::string& value) {
                // CLI11 reads an empty string as accepted and any other text as the error message.
                // The parsed selection is dropped; the raw text stays in options.services and goes
                // to platform::OpenServices later.
                return sdk::ParseServicesSelection(value) ? std::string() : "expected embedded, off or a URL";
            },
            "embedded|off|URL");
    cli.add_option("--permission", options.permission,
                   "The answer to the notification-permission dialog: allow, deny, or ask (the dialog shows "
                   "until the player or the bot taps it); default: ask in a window, allow headless")
        ->check(
            [](const std::string& value) {
                // Runs only when the option is given, so the empty default is not refused. Session
                // turns that default into ask or allow, depending on whether there is a window.
                return sdk::ParsePermissionAnswer(value) ? std::string() : "expected allow, deny or ask";
            },
            "allow|deny|ask");
    cli.add_option(
           "--ads", options.ads,
           "Who serves the ads: mediation (the mediation SDK's stand-in with test ads, as content/ads.json "
           "describes; the default) or test (every request answered three frames later, no SDK)")
        ->check(CLI::IsMember({"mediation", "test"}));
    cli.add_option(
           "--review", options.review,
           "The store-review service's answer to the rate-us popup: ok, error (the request fails with "
           "an error code, shown in a toast) or ask (the review sheet shows until tapped); default: ask "
           "in a window, ok headless")
        ->check(
            [](const std::string& value) {
                return sdk::ParseReviewOutcome(value) ? std::string() : "expected ok, error or ask";
            },
            "ok|error|ask");
    cli.add_option("--safe-area", options.safeArea,
                   "Simulate a phone's safe area: TOP,BOTTOM insets in pixels, or notch (a typical notched "
                   "phone) or none; the HUD keeps clear of it")
        ->check(
            [](const std::string& value) {
                return engine::ParseSafeAreaInsets(value) ? std::string()
                                                          : "expected TOP,BOTTOM, notch or none";
            },
            "TOP,BOTTOM|notch|none");
    try {
        cli.parse(argc, argv);
        // argc counts the program name, so 1 means nothing was typed. Reached only when the parse
        // succeeded.
        options.noArguments = argc <= 1;
    } catch (const CLI::CallForHelp&) {
        // CallForHelp derives from ParseError, so its handler has to stand first; otherwise --help
        // would be reported as an error with exit code 2.
        std::cout << cli.help();
        result.exitCode = 0;
    } catch (const CLI::ParseError& error) {
        std::cerr << "demolition: " << error.what() << "\nRun with --help for the usage.\n";
        result.exitCode = 2;
    }
    // After a successful parse exitCode is still unset, which tells the caller to go on. After a
    // failure some of the options may already have been written.
    return result;
}

} // namespace app
