#pragma once

#include "engine/ui/Graphic.h"
#include "engine/ui/RichText.h"
#include "engine/ui/TextAnchor.h"

#include <string>
#include <vector>

namespace engine {

/// A text label. With `richText` its colour and sprite tags are parsed into runs a renderer draws in
/// order; tags it does not understand show as typed.
class Text : public Graphic {
public:
    /// Size of the font in the canvas' units.
    int fontSize = 32;
    TextAnchor alignment = TextAnchor::UpperLeft;

    const std::string& text() const { return text_; }
    void SetText(std::string value);
    bool richText() const { return richText_; }
    /// Switches tag parsing; without it the whole text is one run of the label's colour.
    void SetRichText(bool value);
    /// The runs of the current text, valid until the next SetText or SetRichText.
    const std::vector<TextRun>& runs() const;

private:
    std::string text_;
    bool richText_ = true;
    mutable std::vector<TextRun> runs_;
    mutable bool runsStale_ = false;
};

} // namespace engine
