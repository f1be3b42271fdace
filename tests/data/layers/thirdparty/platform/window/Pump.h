#pragma once
#include <SDL2/SDL.h>
#include <sqlite3.h>
