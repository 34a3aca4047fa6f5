#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace engine {
class Button;
class SceneObject;
} // namespace engine

namespace sdk {

/// The store-review service's error codes.
enum class ReviewErrorCode : std::uint8_t { NoError, PlayStoreNotFound, InvalidRequest, InternalError };
/// "NO_ERROR", "PLAY_STORE_NOT_FOUND", "INVALID_REQUEST" or "INTERNAL_ERROR".
std::string_view ReviewErrorCodeName(ReviewErrorCode code);

/// What the service does with a review: `Ok` completes every step at once, `Error` fails the request for
/// a review flow (with `configuredError`), `Ask` shows the system-style review sheet until it is tapped.
enum class ReviewOutcome : std::uint8_t { Ok, Error, Ask };
/// "ok", "error" or "ask"; nothing for anything else.
std::optional<ReviewOutcome> ParseReviewOutcome(std::string_view text);

/// The answer to a request for a review flow, polled from the main thread until `done`.
struct ReviewInfoRequest {
    bool done = false;
    ReviewErrorCode error = ReviewErrorCode::NoError;
    /// The review information the flow is launched with (valid when done without an error).
    std::uint64_t reviewInfo = 0;
};

/// A launched review flow, polled until `done`. The game does not learn whether the player rated.
struct ReviewFlow {
    bool done = false;
    ReviewErrorCode error = ReviewErrorCode::NoError;
};

/// The store's in-app review service, one per engine context: a stand-in of the store's SDK. With `Ask`
/// a launched flow shows a sheet over everything ("Enjoying Demolition?", five stars, "Submit" and
/// "Not now"; kept across scene loads, taking every touch, on real time) in the interface model, so a
/// window shows it and a headless run has it for the bot to tap.
class StoreReview : public engine::EngineModule {
public:
    static constexpr int SHEET_SORTING_ORDER = 2100;
    /// Set by the host (`--review`); Ask by default.
    ReviewOutcome configuredOutcome = ReviewOutcome::Ask;
    /// The code an `Error` outcome fails with.
    ReviewErrorCode configuredError = ReviewErrorCode::PlayStoreNotFound;

    static StoreReview& Get();
    /// Asks for a review flow; answered at once.
    std::shared_ptr<ReviewInfoRequest> RequestReviewFlow();
    /// Launches the flow of `reviewInfo`: done at once, or once the sheet is tapped; an unknown info fails
    /// with InvalidRequest.
    std::shared_ptr<ReviewFlow> LaunchReviewFlow(std::uint64_t reviewInfo);
    /// The sheet's "Submit" (or "Not now") button; null when no sheet shows.
    static engine::Button* SheetButton(bool submit);
    /// Flows launched, and sheets submitted, in this context.
    int flowsLaunched() const { return flowsLaunched_; }
    int submitted() const { return submitted_; }

private:
    void ShowSheet();
    void Close(bool submit);

    std::uint64_t nextInfo_ = 1;
    std::uint64_t issuedInfo_ = 0;
    std::shared_ptr<ReviewFlow> open_;
    engine::Ref<engine::SceneObject> sheet_;
    engine::Ref<engine::Button> submit_;
    engine::Ref<engine::Button> notNow_;
    int flowsLaunched_ = 0;
    int submitted_ = 0;
};

} // namespace sdk
