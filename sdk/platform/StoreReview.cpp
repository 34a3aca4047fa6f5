/*
 * Answers review requests from a configured outcome and, for Ask, builds a sheet whose two buttons
 * finish the flow. A request hands out a number, a launch spends it, and the launch returns either
 * a finished flow or one kept in open_ until a tap reaches Close. The caller holds the same shared
 * flow object, so it sees done change when it next polls.
 */
#include "sdk/platform/StoreReview.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuild.h"

#include <string>

namespace sdk {

using namespace engine;

namespace {
const Color SCRIM{0, 0, 0, 0.45f};
const Color SHEET{0.97f, 0.97f, 0.98f, 1};
const Color INK{0.12f, 0.12f, 0.14f, 1};
const Color SUBTLE{0.38f, 0.4f, 0.45f, 1};
const Color STAR{0.98f, 0.72f, 0.1f, 1};
const Color ACCENT{0.1f, 0.42f, 0.85f, 1};
const Color BUTTON{0.92f, 0.93f, 0.96f, 1};
} // namespace

std::string_view ReviewErrorCodeName(ReviewErrorCode code) {
    switch (code) {
    case ReviewErrorCode::NoError:
        return "NO_ERROR";
    case ReviewErrorCode::PlayStoreNotFound:
        return "PLAY_STORE_NOT_FOUND";
    case ReviewErrorCode::InvalidRequest:
        return "INVALID_REQUEST";
    case ReviewErrorCode::InternalError:
        return "INTERNAL_ERROR";
    }
    return "UNKNOWN";
}

std::optional<ReviewOutcome> ParseReviewOutcome(std::string_view text) {
    if (text == "ok") {
        return ReviewOutcome::Ok;
    }
    if (text == "error") {
        return ReviewOutcome::Error;
    }
    if (text == "ask") {
        return ReviewOutcome::Ask;
    }
    return std::nullopt;
}

StoreReview& StoreReview::Get() {
    return Engine::Current().GetOrAddModule<StoreReview>();
}

std::shared_ptr<ReviewInfoRequest> StoreReview::RequestReviewFlow() {
    auto request = std::make_shared<ReviewInfoRequest>();
    request->done = true;
    if (configuredOutcome == ReviewOutcome::Error) {
        request->error = configuredError;
        return request;
    }
    // Numbers start at 1, which leaves 0 to mean no info. Only the latest number is remembered:
    // after requests that gave 1 and 2, launching 1 fails with InvalidRequest.
    issuedInfo_ = nextInfo_++;
    request->reviewInfo = issuedInfo_;
    return request;
}

std::shared_ptr<ReviewFlow> StoreReview::LaunchReviewFlow(std::uint64_t reviewInfo) {
    auto flow = std::make_shared<ReviewFlow>();
    // The test for 0 is needed because issuedInfo_ is itself 0 before the first request and after
    // a launch, so comparing alone would accept 0.
    if (reviewInfo == 0 || reviewInfo != issuedInfo_) {
        flow->done = true;
        flow->error = ReviewErrorCode::InvalidRequest;
        return flow;
    }
    // An info is good for one flow, as the store's is.
    issuedInfo_ = 0;
    // Counted before the outcome is looked at, so flows that finish at once and flows that join an
    // open sheet count too; rejected infos do not.
    ++flowsLaunched_;
    if (configuredOutcome != ReviewOutcome::Ask) {
        flow->done = true;
        return flow;
    }
    // One sheet at a time: an earlier open flow is finished by the same tap.
    if (open_) {
        return open_;
    }
    open_ = flow;
    ShowSheet();
    return flow;
}

// The open flow, not the button references, decides whether a sheet counts as showing, so both
// buttons read as null as soon as Close has run.
Button* StoreReview::SheetButton(bool submit) {
    StoreReview* review = Engine::Current().GetModule<StoreReview>();
    if (review == nullptr || !review->open_) {
        return nullptr;
    }
    return submit ? review->submit_.Get() : review->notNow_.Get();
}

// Both buttons end here. Which one was tapped shows only in submitted_, since the flow itself gets
// just done; the caller's own pointer keeps that flow alive after open_ lets go.
void StoreReview::Close(bool submit) {
    if (submit) {
        ++submitted_;
    }
    if (open_) {
        open_->done = true;
        open_.reset();
    }
    if (SceneObject* sheet = sheet_.Get()) {
        engine::Destroy(sheet);
    }
}

void StoreReview::ShowSheet() {
    Scene& scene = Engine::Current().activeScene();
    SceneObject* root = scene.Create("StoreReviewSheet");
    auto* canvas = root->AddComponent<Canvas>();
    // 2100 is above the permission dialog's 2000, so the sheet is on top when both show.
    canvas->sortingOrder = SHEET_SORTING_ORDER;
    canvas->referenceResolution = {540, 960};
    canvas->matchWidthOrHeight = 0.5f;
    Transform& top = RectTransform::Of(*root).transform();

    AddImage(CreateElement(scene, "Scrim", top, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}), SCRIM);
    // A sheet along the bottom edge, as the store shows it.
    RectTransform& sheet = CreateElement(scene, "Sheet", top, {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 340});
    AddImage(sheet, SHEET);
    // Heights are laid out down from the sheet's top edge: title 24 to 80, body 80 to 120, stars
    // 128 to 198. The buttons fill 232 to 304 of the 340 units.
    AddText(CreateElement(scene, "Title", sheet.transform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -24}, {-48, 56}),
            "Enjoying Demolition?", 32, TextAnchor::MiddleCenter, INK);
    AddText(CreateElement(scene, "Body", sheet.transform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -80}, {-48, 40}),
            "Tap a star to rate it on the store.", 20, TextAnchor::MiddleCenter, SUBTLE);
    AddText(CreateElement(scene, "Stars", sheet.transform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -128}, {-48, 70}),
            "* * * * *", 56, TextAnchor::MiddleCenter, STAR);

    auto makeButton = [&](std::string_view name, std::string label, float x, bool submit) {
        RectTransform& rect = CreateElement(scene, name, sheet.transform(), {0.5f, 0}, {0.5f, 0}, {0.5f, 0},
                                            {x, 36}, {200, 72});
        AddImage(rect, BUTTON);
        auto* button = rect.sceneObject().AddComponent<Button>();
        AddText(CreateElement(scene, "Label", rect.transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}),
                std::move(label), 26, TextAnchor::MiddleCenter, ACCENT);
        // submit is captured by value because the tap comes long after makeButton has returned.
        button->onClick.Subscribe(button, [this, submit] { Close(submit); });
        return button;
    };
    notNow_ = makeButton("NotNowButton", "Not now", -110, false);
    submit_ = makeButton("SubmitButton", "Submit", 110, true);

    // The sheet was created in the active scene, so without this a scene load would remove it and
    // leave open_ waiting for a tap that cannot come.
    DontDestroyOnLoad(root);
    sheet_ = root;
}

} // namespace sdk
