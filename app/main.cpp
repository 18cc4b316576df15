/*
 * Prints the program's name and version, then returns 0.
 */
#include <cstdio>

int main() {
  std::printf("Sonitrek %s\n", SONITREK_VERSION);
  return 0;
}
