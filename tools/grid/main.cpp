// grid: the oil grid's authoring tool (see GridTool.h and `grid help`).

#include "tools/grid/GridTool.h"

#include <iostream>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return gridtool::Run(args, std::cout, std::cerr);
}
