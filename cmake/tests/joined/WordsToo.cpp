// The same directive and a header of the platform's that Words.cpp does not
// include: read after Words.cpp's directive unless every source reads it
// first (a precompiled header).
#include <string>
#include <vector>

using namespace std;

vector<string> Words() { return {"level", "scale"}; }
