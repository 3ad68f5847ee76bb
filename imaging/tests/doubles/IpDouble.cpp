// A stand-in orvip.dll for the holder tests: every exported name leads to one
// function; the .def files choose which names a copy has. The holder only
// binds, so what the entries do does not matter here.
extern "C" int IpDoubleEntry() { return -1; }
