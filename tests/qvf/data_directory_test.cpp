// Where the data folder is looked for: the working directory, beside the
// executable, in the installation's share folder next to the executable's
// folder, and in /usr/share.
#include "qvf/data_directory.h"
#include "qvf/qvf.h"

#include <allegro5/allegro.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(DataDirectory, CandidatesInSearchOrder)
{
    ALLEGRO_PATH *resources = al_get_standard_path(ALLEGRO_RESOURCES_PATH);
    ASSERT_NE(resources, nullptr);
    const std::string exe_dir = al_path_cstr(resources, '/');
    al_destroy_path(resources);
    // The test program lives in <build>/tests/.
    ASSERT_GE(exe_dir.size(), 7u);
    ASSERT_EQ(exe_dir.substr(exe_dir.size() - 7), "/tests/") << exe_dir;
    const std::string installed = exe_dir.substr(0, exe_dir.size() - 6) + "share/pld-avatar-editor/";

    char *saved = qvf_package_name;
    char package[] = "pld-avatar-editor";
    qvf_package_name = package;
    const std::vector<std::string> with_package = qvf_data_directory_candidates();
    qvf_package_name = nullptr;
    const std::vector<std::string> without_package = qvf_data_directory_candidates();
    qvf_package_name = saved;

    EXPECT_EQ(with_package, (std::vector<std::string>{"", exe_dir, installed, "/usr/share/pld-avatar-editor/"}));
    EXPECT_EQ(without_package, (std::vector<std::string>{"", exe_dir}));
}

}  // namespace
