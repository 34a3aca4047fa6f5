// Every save record type, read from one text as SaveUtility::LoadFromDisk reads a file.
#include "engine/log/Log.h"
#include "engine/serialize/JsonRecord.h"
#include "fuzz/FuzzTarget.h"
#include "game/car/CarControllerSaveData.h"
#include "game/collect/CarCollectableSaveData.h"
#include "game/collect/CollectableData.h"
#include "game/economy/ResourceData.h"
#include "game/ending/EndingController.h"
#include "game/grid/GridData.h"
#include "game/persistence/GameVersionHandler.h"
#include "game/persistence/ValueDatabase.h"
#include "game/roads/PathData.h"
#include "game/upgrades/UpgradeButtonData.h"

#include <exception>
#include <string_view>

namespace {

template <class T> void Load(std::string_view text) {
    try {
        const T record = engine::FromJsonText<T>(text);
        // Whatever loads must write back: the next save rewrites the record from it.
        (void)engine::ToJsonText(record);
    } catch (const std::exception&) {
        // A load failure is the loader's ordinary answer to a damaged file.
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Log::SetStderrEnabled(false);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Load<game::CarControllerSaveData>(text);
    Load<game::CarCollectableSaveData>(text);
    Load<game::CollectableData>(text);
    Load<game::ResourceData>(text);
    Load<game::EndingController::SaveTime>(text);
    Load<game::GridData>(text);
    Load<game::PiggyBankData_Version0>(text);
    Load<game::PiggyBankData_Version1>(text);
    Load<game::DatabaseSerializedData<int32_t>>(text);
    Load<game::DatabaseSerializedData<std::string>>(text);
    Load<game::PathData>(text);
    Load<game::UpgradeButtonData>(text);
    return 0;
}
