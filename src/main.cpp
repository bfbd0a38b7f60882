#include "app/run.h"

int main(int argc, char** argv) {
  zelo::app::run(argc, argv);
  return 0;
}
