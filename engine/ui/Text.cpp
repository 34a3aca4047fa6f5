#include "engine/ui/Text.h"

namespace engine {

void Text::SetText(std::string value) {
    if (value != text_) {
        text_ = std::move(value);
        runsStale_ = true;
    }
}

void Text::SetRichText(bool value) {
    if (value != richText_) {
        richText_ = value;
        runsStale_ = true;
    }
}

const std::vector<TextRun>& Text::runs() const {
    // Parsed on first read, not on each SetText: a counter label may be set many times per frame.
    if (runsStale_) {
        if (richText_) {
            runs_ = ParseRichText(text_);
        } else {
            runs_.clear();
            if (!text_.empty()) {
                runs_.push_back(TextRun{TextRun::Kind::Text, text_, std::nullopt, -1});
            }
        }
        runsStale_ = false;
    }
    return runs_;
}

} // namespace engine
