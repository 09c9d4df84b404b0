/*
 * Entry point that passes the arguments straight on to app_main.
 */
#include "editor/start/app.h"

int main(int argc, char **argv)
{
    app_main(argc, argv);
}
