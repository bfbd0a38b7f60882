#include <cstdio>

int main() {
  std::fputs("zelo: the browser window is not built yet\n", stderr);
  return 1;
}
