#pragma once
#include <stb_image.h>
#include <curl/curl.h>
