// skimmer-mesh: the vegetation mesh tools (see MeshTool.h and `skimmer-mesh help`).

#include "tools/mesh/MeshTool.h"

#include <iostream>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return meshtool::Run(args, std::cout, std::cerr);
}
