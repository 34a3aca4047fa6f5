// demolition-services: the game's services emulator on its own, for tools, tests and a game started with
// --services URL. It prints its base URL as the first line and serves until SIGINT or SIGTERM.

#include "engine/files/DataFolder.h"
#include "sdk/services/ServicesEmulator.h"

#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <pthread.h>

#ifndef DEMOLITION_SOURCE_DIR
#define DEMOLITION_SOURCE_DIR "."
#endif

int main(int argc, char** argv) {
    sdk::ServicesEmulatorConfig config;
    config.configFile = std::string(DEMOLITION_SOURCE_DIR) + "/content/remote_config.json";
    config.dataFolder = engine::JoinPath(engine::DefaultDataFolder(), "services");

    CLI::App cli{"Demolition services emulator: probe, remote configuration, events, crash reports and "
                 "messaging on 127.0.0.1."};
    cli.add_option("--port", config.port, "Port on 127.0.0.1 (0: any free port)")
        ->check(CLI::Range(0, 65535));
    cli.add_option("--config", config.configFile, "Remote configuration file, read on every request");
    cli.add_option("--data", config.dataFolder, "Folder for events.jsonl and crash.jsonl");
    cli.add_option(
           "--web", config.webRoot,
           "Also serve this folder's files under / (the web build: --web build/web), so the game's page "
           "and the services share one origin")
        ->check(CLI::ExistingDirectory);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << cli.help();
        return 0;
    } catch (const CLI::ParseError& error) {
        std::cerr << "demolition-services: " << error.what() << "\nRun with --help for the usage.\n";
        return 2;
    }

    // Blocked before any thread starts, so the server's threads inherit the mask and the signals wait for
    // sigwait below instead of killing the process mid-write.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    sdk::ServicesEmulator emulator(config);
    std::string error;
    if (!emulator.Start(&error)) {
        std::cerr << "demolition-services: " << error << "\n";
        return 1;
    }
    std::cout << emulator.url() << std::endl;

    int received = 0;
    sigwait(&stopSignals, &received);
    emulator.Stop();
    return 0;
}
