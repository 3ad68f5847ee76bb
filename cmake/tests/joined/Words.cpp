// A directive of the platform's namespace, whose names are not known here.
#include <string>

using namespace std;

string Word() { return "level"; }
