// Writes the tessolin(6) manual page to standard output: manual_page VERSION DATE PROGRAM ASSETS.
#include <iostream>

#include "desktop/ManualPage.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: manual_page VERSION DATE PROGRAM ASSETS\n";
        return 2;
    }
    ManualPage::write(std::cout, argv[1], argv[2], {argv[3], argv[4]});
    return std::cout.good() ? 0 : 1;
}
