// Placeholder until the asset generator lands: writes an empty asset table.
#include <fstream>
int main(int argc, char** argv) {
    if (argc < 3) return 2;
    std::ofstream(argv[2]) << "// no assets\n";
    return 0;
}
