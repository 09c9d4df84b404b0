// Named files held in memory behind an Allegro file interface, so that
// loaders which open files by name (images, configuration files, fonts,
// packed files) can be fed fuzz input without touching the disk. Files are
// read-only; opening a name that was not added fails.
#pragma once

#include <allegro5/allegro.h>

#include <cstdint>
#include <string>

// Forgets every file.
void memory_files_clear();

// Adds (or replaces) the file `name` with the given bytes.
void memory_files_add(const std::string &name, const std::string &bytes);
void memory_files_add(const std::string &name, const uint8_t *bytes, size_t size);

// The interface; make it the current one with al_set_new_file_interface, or
// hand it to a loader that takes one.
extern const ALLEGRO_FILE_INTERFACE memory_files_interface;

// Reads a real file whole (for fixtures such as the shipped font); empty
// when it cannot.
std::string memory_files_read_disk(const std::string &path);

// The build's data folder, found from the running program (the fuzz targets
// sit in <build>/fuzz/, the data in <build>/data/).
std::string memory_files_data_dir();
