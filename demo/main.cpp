// varnok52-demo: takes no arguments and reads no environment of its own.
#include "demo/demo.h"

int main() {
  RunDemo();
}
