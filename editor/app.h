// The editor's entry point and application state.
#pragma once

int app_main(int argc, char **argv);
