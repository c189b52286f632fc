#include <cstdio>

int main() {
    std::fputs("Stowlet: the search core is built; the main window arrives with the next step.\n",
               stderr);
    return 1;
}
