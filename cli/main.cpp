#include <cstdio>

int main() {
    std::puts("sondar-cli: not built yet");
    return 2;
}
