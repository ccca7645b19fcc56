#include "shell/SaveManager.h"

void SaveManager::Awake() {
    Instance = this;
}

void SaveManager::Fields(eng::FieldVisitor& v) {
    v.Field("allWasteLvl1", allWasteLvl1);
    v.Field("allWasteLvl2", allWasteLvl2);
    v.Field("allWasteLvl3", allWasteLvl3);
    v.Field("allWasteLvl4", allWasteLvl4);
    v.Field("allWasteLvl5", allWasteLvl5);
    v.Field("allWasteLvl6", allWasteLvl6);
    v.Field("allWasteLvl7", allWasteLvl7);
    v.Field("allWasteLvl8", allWasteLvl8);
    v.Field("collectedOilGridCells", collectedOilGridCells);
}
