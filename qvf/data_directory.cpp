/*
 * Builds the list of directories that may hold the data folder from the working directory,
 * Allegro's resources path and the package name; the package-based entries are skipped while
 * qvf_package_name is null.
 */
#include "qvf/data_directory.h"

#include "qvf/qvf.h"

std::vector<std::string> qvf_data_directory_candidates(void)
{
    std::vector<std::string> dirs{""};
    ALLEGRO_PATH *resources = al_get_standard_path(ALLEGRO_RESOURCES_PATH);
    if (resources) {
        dirs.push_back(al_path_cstr(resources, '/'));
        if (qvf_package_name && al_get_path_num_components(resources) > 0) {
            al_drop_path_tail(resources);
            al_append_path_component(resources, "share");
            al_append_path_component(resources, qvf_package_name);
            dirs.push_back(al_path_cstr(resources, '/'));
        }
        al_destroy_path(resources);
    }
    if (qvf_package_name)
        dirs.push_back(std::string("/usr/share/") + qvf_package_name + "/");
    return dirs;
}
