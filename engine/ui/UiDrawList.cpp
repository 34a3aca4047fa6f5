/*
 * Flattens the current interface into a list of items that a renderer can draw without going back
 * to the components. BuildUiDrawList takes the collected elements in order, fills in the shared
 * placement, colour and clipping, and lets FillImageItem or FillTextItem add the rest. Items that
 * would show nothing are dropped on the way. The list keeps the order of collection; the sorting
 * order is recorded in each item but not applied here.
 */
#include "engine/ui/UiDrawList.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiModule.h"

namespace engine {

namespace {

/// Cuts the rectangle and the texture area of a linear fill to the shown part.
void CutLinearFill(const Image& image, UiDrawItem& item) {
    const float amount = image.fillAmount();
    if (image.fillMethod == Image::FillMethod::Horizontal) {
        // With x 100, width 200 and amount 0.25 from the right, the width becomes 50, x becomes
        // 250 and the texture area starts at 0.75. The right edge must be read before the width is
        // overwritten.
        const float width = item.rect.width * amount;
        if (image.fillOrigin == 1) { // from the right edge
            item.rect.x = item.rect.xMax() - width;
            item.uvRect.x = 1 - amount;
        }
        item.rect.width = width;
        item.uvRect.width = amount;
    } else if (image.fillMethod == Image::FillMethod::Vertical) {
        const float height = item.rect.height * amount;
        if (image.fillOrigin == 1) { // from the top edge
            item.rect.y = item.rect.yMax() - height;
            item.uvRect.y = 1 - amount;
        }
        item.rect.height = height;
        item.uvRect.height = amount;
    }
}

// Returns false when nothing is left to draw. Fill methods other than horizontal and vertical keep
// the whole rectangle, and the copied fill values describe the shape.
bool FillImageItem(const Image& image, UiDrawItem& item) {
    item.kind = UiDrawItem::Kind::Image;
    item.sprite = image.sprite;
    item.imageType = image.type;
    item.fillMethod = image.fillMethod;
    item.fillOrigin = image.fillOrigin;
    item.fillAmount = image.fillAmount();
    item.fillClockwise = image.fillClockwise;
    if (image.type == Image::Type::Filled) {
        if (image.fillAmount() <= 0) {
            return false;
        }
        CutLinearFill(image, item);
    }
    return true;
}

bool FillTextItem(const Text& text, const UiElement& element, UiDrawItem& item) {
    const std::vector<TextRun>& runs = text.runs();
    if (runs.empty()) {
        return false;
    }
    item.kind = UiDrawItem::Kind::Text;
    item.fontSize = static_cast<float>(text.fontSize) * element.rectTransform->screenScale().y;
    item.alignment = text.alignment;
    item.runs.reserve(runs.size());
    for (const TextRun& run : runs) {
        UiDrawTextRun out;
        out.isSprite = run.kind == TextRun::Kind::Sprite;
        out.text = run.text;
        out.spriteIndex = run.spriteIndex;
        if (out.isSprite) {
            // White keeps the sprite's own colours; only the opacity follows the label.
            out.color = Color{1, 1, 1, item.color.a};
        } else if (run.color) {
            // A tag replaces the label's colour; the label's opacity and the fading above still apply.
            out.color = *run.color * text.stateTint();
            // item.color.a already combines the opacity of label, state tint and group, so it
            // replaces the alpha of the product above. A tag alpha of 0.5 with 0.8 here gives 0.4.
            out.color.a = run.color->a * item.color.a;
        } else {
            out.color = item.color;
        }
        item.runs.push_back(std::move(out));
    }
    return true;
}

} // namespace

std::vector<UiDrawItem> BuildUiDrawList() {
    std::vector<UiDrawItem> items;
    for (const UiElement& element : UiModule::Current().CollectElements()) {
        if (!element.drawn) {
            continue;
        }
        UiDrawItem item;
        item.source = element.graphic;
        item.sortingOrder = element.canvas->renderOrder();
        item.rect = element.screenRect;
        item.color = element.graphic->color() * element.graphic->stateTint();
        item.color.a *= element.groupAlpha;
        item.clipped = element.clipped;
        item.clipRect = element.clipRect;
        // Tested before the text is read, so an invisible label is not parsed. Coloured runs
        // cannot show either, as their alpha is multiplied by this one.
        if (item.color.a <= 0) {
            continue;
        }
        bool keep = false;
        if (const auto* image = dynamic_cast<const Image*>(element.graphic)) {
            keep = FillImageItem(*image, item);
        } else if (const auto* text = dynamic_cast<const Text*>(element.graphic)) {
            keep = FillTextItem(*text, element, item);
        }
        if (!keep) {
            continue;
        }
        if (item.clipped) {
            // Uses the rectangle left after a linear fill, so an image whose filled part lies
            // outside the clip is dropped. A partly visible item keeps its full rectangle and
            // passes the clip along.
            const Rect visible = IntersectRects(item.rect, item.clipRect);
            if (visible.width <= 0 || visible.height <= 0) {
                continue;
            }
        }
        items.push_back(std::move(item));
    }
    return items;
}

} // namespace engine
