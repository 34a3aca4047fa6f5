/*
 * Lets tests check which lifecycle callbacks a component received and in what order. Probes append
 * to a Journal they share by reference, so several probes on one Journal leave a single
 * interleaved sequence, which a test then filters or counts.
 */
#pragma once

#include "engine/core/Engine.h"

#include <string>
#include <vector>

namespace testing_support {

/// Journal of lifecycle callbacks, shared by probe components: "A.Awake", "B.Start"...
struct Journal {
    std::vector<std::string> lines;
    void Add(const std::string& who, const char* what) { lines.push_back(who + "." + what); }
    /// The lines that mention `what`, in order.
    std::vector<std::string> Only(const std::string& what) const {
        std::vector<std::string> out;
        for (const auto& line : lines) {
            // Matches the end of a line: "Update" also picks "A.FixedUpdate" and "A.LateUpdate",
            // while ".Update" picks just "A.Update". The size check comes first because the
            // unsigned subtraction would wrap for a line shorter than `what`.
            if (line.size() > what.size() &&
                line.compare(line.size() - what.size(), what.size(), what) == 0) {
                out.push_back(line);
            }
        }
        return out;
    }
    size_t Count(const std::string& line) const {
        size_t n = 0;
        for (const auto& l : lines) {
            // Compares the whole line, label included, so "A.Awake" does not count "B.Awake".
            n += l == line ? 1 : 0;
        }
        return n;
    }
};

/// Records every lifecycle callback it receives under its label.
class Probe : public engine::Component {
public:
    Probe(Journal& journal, std::string label) : journal_(journal), label_(std::move(label)) {}

protected:
    void Awake() override { journal_.Add(label_, "Awake"); }
    void OnEnable() override { journal_.Add(label_, "OnEnable"); }
    void Start() override { journal_.Add(label_, "Start"); }
    void FixedUpdate() override { journal_.Add(label_, "FixedUpdate"); }
    void Update() override { journal_.Add(label_, "Update"); }
    void LateUpdate() override { journal_.Add(label_, "LateUpdate"); }
    void OnDisable() override { journal_.Add(label_, "OnDisable"); }
    void OnDestroy() override { journal_.Add(label_, "OnDestroy"); }
    // The flag picks the recorded name, so a test can tell gaining focus from losing it.
    void OnApplicationFocus(bool focus) override { journal_.Add(label_, focus ? "Focus" : "Blur"); }
    void OnApplicationPause(bool paused) override { journal_.Add(label_, paused ? "Pause" : "Resume"); }

    // Not owned: the journal must outlive the probe, whose OnDestroy still writes to it.
    Journal& journal_;
    std::string label_;
};

} // namespace testing_support
