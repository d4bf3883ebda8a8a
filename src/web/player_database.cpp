// The module player's registry of every player and its song database, which
// the one player the program uses refers to but never consults: empty here,
// so that the page carries that player alone.
#include <adplug/adplug.h>

CAdPlugDatabase* CAdPlug::database = nullptr;
