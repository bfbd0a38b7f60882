/*
 * Passes the command line and embedded assets to the application, then returns 0.
 */
#include "app/run.h"

int main(int argc, char** argv) {
  zelo::app::run(argc, argv, zelo::config::embedded_asset_table());
  return 0;
}
