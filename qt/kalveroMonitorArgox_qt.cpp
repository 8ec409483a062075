// The program's entry on Linux.
#include "qt/application_qt.h"

int main(int argc, char** argv) {
  return kalvero::RunApplication(argc, argv);
}
