#include "gameplay/BarrelScript.h"

#include "engine/core/Log.h"

#include <fmt/format.h>

void BarrelScript::Unlock() {
    if (eng::Animator* anim = animalsProgressUIParentAnim.get()) anim->Play("AnimalProgress");
    if (ID >= 0 && static_cast<std::size_t>(ID) < animalsProgressUI.size()) {
        if (eng::Image* icon = animalsProgressUI[static_cast<std::size_t>(ID)].get())
            icon->color = kFreedColor;
    } else {
        eng::Log::Warning(fmt::format("Animal {} has no icon ({} icons on the progress panel).", ID,
                                      animalsProgressUI.size()),
                          gameObject());
    }
    if (eng::GameObject* ui = unlockUI.get()) ui->SetActive(true);
    if (first) {
        SaveProgress* save = saveManager.get();
        if (!save) save = SaveProgress::Instance.get();
        // Once recorded, opening the barrel again must not count the animal twice (the boat's all-animals
        // achievement counts the entries).
        if (save) {
            save->RecordAnimal(ID);
            first = false;
        }
    }
}

void BarrelScript::Fields(eng::FieldVisitor& v) {
    v.Field("unlockUI", unlockUI);
    v.Field("ID", ID);
    v.Field("animalsProgressUIParentAnim", animalsProgressUIParentAnim);
    v.Field("animalsProgressUI", animalsProgressUI);
    v.Field("saveManager", saveManager);
    v.Field("first", first);
}
