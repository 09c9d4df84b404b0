// The recent files: the list as two runs of the editor keep it in
// settings.ini, the Open Recent menu, and Open Recent's commands.
#include "editor/start/recent_files.h"

#include "editor/commands/menus.h"
#include "tests/editor/avatar_files.h"
#include "tests/editor/command_fixture.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

class RecentFiles : public CommandTest {
protected:
    std::string settings;
    ALLEGRO_CONFIG *run_config = nullptr; // the configuration of the run in progress
    ALLEGRO_CONFIG *saved_qvf_config = nullptr;

    void SetUp() override
    {
        CommandTest::SetUp();
        settings = dir + "/settings.ini";
        saved_qvf_config = qvf_config;
    }
    void TearDown() override
    {
        if (run_config)
            al_destroy_config(run_config);
        qvf_config = saved_qvf_config;
        app_recent_free(app);
        CommandTest::TearDown();
    }

    std::string file(const std::string &name) const { return dir + "/" + name; }

    // One run of the editor as far as the list goes: settings.ini read at
    // start-up (missing the first time), written on exit.
    void start_run(APP_STATE *state)
    {
        if (run_config)
            al_destroy_config(run_config);
        run_config = al_load_config_file(settings.c_str());
        if (!run_config)
            run_config = al_create_config();
        qvf_config = run_config;
        app_recent_load(state, qvf_config);
    }
    void end_run() { ASSERT_TRUE(al_save_config_file(settings.c_str(), run_config)); }

    std::vector<std::string> listed(const APP_STATE *state) const
    {
        return std::vector<std::string>(state->recent_file, state->recent_file + state->recent_count);
    }

    // The captions of Open Recent's menu, top to bottom (separators "").
    std::vector<std::string> menu_captions(const APP_STATE *state) const
    {
        std::vector<std::string> out;
        for (int i = 0;; i++) {
            const char *caption = al_get_menu_item_caption(state->recent_menu, -i);
            if (!caption && al_get_menu_item_flags(state->recent_menu, -i) < 0)
                break;
            out.push_back(caption ? caption : "");
        }
        return out;
    }
};

// Twelve avatars opened or saved in one run, one of them twice: the next run
// lists the ten newest, newest first, each once; one deleted between the runs
// is not listed.
TEST_F(RecentFiles, TheListSurvivesARunWithTheOldestDroppedAfterTenEachOnceAndOnlyThoseThatExist)
{
    std::vector<std::string> names;
    for (int i = 1; i <= 12; i++) {
        names.push_back(file("a" + std::to_string(i) + ".png"));
        ASSERT_TRUE(avatar_write_image(names.back(), 256, 58));
    }
    ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0700), 0);
    start_run(app);
    EXPECT_TRUE(listed(app).empty()) << "no settings.ini yet";
    for (const std::string &name : names)
        app_recent_add(app, name.c_str());
    app_recent_add(app, names[5].c_str());                 // a6 again: newest, once
    app_recent_add(app, (dir + "/./sub/../a8.png").c_str()); // a8 by another name
    EXPECT_EQ(listed(app), (std::vector<std::string>{names[7], names[5], names[11], names[10], names[9], names[8],
                                                     names[6], names[4], names[3], names[2]}));
    end_run();
    ASSERT_EQ(remove(names[10].c_str()), 0);

    APP_STATE next{};
    start_run(&next);
    EXPECT_EQ(listed(&next), (std::vector<std::string>{names[7], names[5], names[11], names[9], names[8], names[6],
                                                      names[4], names[3], names[2]}));
    // The keys as written: file1 the newest, file2, ... and no others.
    const char *first = al_get_config_value(run_config, "Recent", "file1");
    EXPECT_STREQ(first ? first : "", names[7].c_str());
    EXPECT_NE(al_get_config_value(run_config, "Recent", "file10"), nullptr);
    EXPECT_EQ(al_get_config_value(run_config, "Recent", "file11"), nullptr);
    app_recent_free(&next);
}

// settings.ini comes from outside: empty, relative, repeated and folder
// entries and gaps are left out, and an absurd value does no harm.
TEST_F(RecentFiles, UntrustedEntriesAreLeftOut)
{
    ASSERT_TRUE(avatar_write_image(file("a.png"), 256, 58));
    ASSERT_TRUE(avatar_write_image(file("b.png"), 256, 58));
    ASSERT_TRUE(test_write_file(settings, "[Recent]\n"
                                          "file1=\n"
                                          "file2=a.png\n"
                                          "file3=" + file("a.png") + "\n"
                                          "file4=" + dir + "\n"
                                          "file5=" + file("a.png") + "\n"
                                          "file6=/" + std::string(5000, 'x') + "\n"
                                          "file8=" + file("b.png") + "\n"
                                          "file99=" + file("b.png") + "\n"));
    start_run(app);
    EXPECT_EQ(listed(app), (std::vector<std::string>{file("a.png"), file("b.png")}));
}

// The menu lists the files that exist, numbered, with their folders, then a
// separator and Clear List, which empties the list, the menu and the section.
TEST_F(RecentFiles, MenuShowsTheListAndClearListEmptiesIt)
{
    ASSERT_TRUE(avatar_write_image(file("one.png"), 256, 58));
    ASSERT_TRUE(avatar_write_image(file("R&D.png"), 256, 58));
    start_run(app);
    ASSERT_TRUE(app_setup_menus(app));
    EXPECT_EQ(menu_captions(app), (std::vector<std::string>{"&Clear List"}));
    app_recent_add(app, file("one.png").c_str());
    app_recent_add(app, file("R&D.png").c_str());
    EXPECT_EQ(menu_captions(app), (std::vector<std::string>{"&1  R&&D.png  (" + dir + ")",
                                                            "&2  one.png  (" + dir + ")", "", "&Clear List"}));
    // A file deleted meanwhile is not shown once the menu is filled again.
    ASSERT_EQ(remove(file("R&D.png").c_str()), 0);
    app_update_recent_menu(app);
    EXPECT_EQ(menu_captions(app), (std::vector<std::string>{"&1  one.png  (" + dir + ")", "", "&Clear List"}));

    qvf_refresh_menus();
    qvf_update_menus(app);
    int clear = 0;
    for (int id = 1; id < qvf_current_menu_id && !clear; id++)
        if (qvf_menu_proc[id] == ui_menu_proc_file_clear_recent)
            clear = id;
    ASSERT_GT(clear, 0);
    EXPECT_EQ(qvf_menu[clear], app->recent_menu);
    EXPECT_EQ(al_get_menu_item_flags(app->recent_menu, clear) & ALLEGRO_MENU_ITEM_DISABLED, 0);
    qvf_process_menu_click(clear, app);
    EXPECT_EQ(app->recent_count, 0);
    EXPECT_EQ(menu_captions(app), (std::vector<std::string>{"&Clear List"}));
    EXPECT_EQ(al_get_config_value(run_config, "Recent", "file1"), nullptr);
    qvf_update_menus(app);
    EXPECT_NE(al_get_menu_item_flags(app->recent_menu, clear) & ALLEGRO_MENU_ITEM_DISABLED, 0);
}

// Choosing an entry opens that avatar as Open does, asking about unsaved
// changes first; Discard then opens it. Opening and saving add to the list.
TEST_F(RecentFiles, ChoosingAnEntryOpensItAfterTheUnsavedQuestion)
{
    ASSERT_TRUE(avatar_write_image(file("one.png"), 256, 58));
    ASSERT_TRUE(avatar_write_image(file("two.png"), 256, 58));
    start_run(app);
    ASSERT_TRUE(app_setup_menus(app));
    ASSERT_TRUE(ui_open_avatar_file(app, file("one.png").c_str()));
    ASSERT_TRUE(ui_open_avatar_file(app, file("two.png").c_str()));
    EXPECT_EQ(listed(app), (std::vector<std::string>{file("two.png"), file("one.png")}));

    ASSERT_TRUE(undo_store(app)); // an unsaved change
    qvf_process_menu_click(app->recent_menu_item[1], app); // "one.png"
    EXPECT_EQ(shown_dialog(), app->unsaved_dialog) << "asked first";
    EXPECT_STREQ(al_path_cstr(app->file_path, '/'), file("two.png").c_str()) << "nothing opened yet";

    qvf_process_menu_click(app->recent_menu_item[1], app);
    ASSERT_EQ(app->unsaved_action, APP_UNSAVED_OPEN_RECENT);
    finish_unsaved(app); // Discard
    shown_dialog();
    ASSERT_NE(app->file_path, nullptr);
    EXPECT_STREQ(al_path_cstr(app->file_path, '/'), file("one.png").c_str());
    EXPECT_EQ(app->modified, 0);
    EXPECT_EQ(listed(app), (std::vector<std::string>{file("one.png"), file("two.png")}));

    // A file gone since the menu was filled: a message, the avatar being
    // edited stays, and the menu no longer offers it.
    ASSERT_EQ(remove(file("two.png").c_str()), 0);
    fake_dialogs_reset();
    qvf_process_menu_click(app->recent_menu_item[1], app); // "two.png"
    EXPECT_EQ(fake_message_boxes.size(), 1u);
    ASSERT_NE(app->avatar, nullptr);
    EXPECT_STREQ(al_path_cstr(app->file_path, '/'), file("one.png").c_str());
    EXPECT_EQ(menu_captions(app), (std::vector<std::string>{"&1  one.png  (" + dir + ")", "", "&Clear List"}));

    // Save As under a new name puts that name first.
    fake_file_answers.push_back(file("three.png"));
    ui_menu_proc_file_save_as(0, app);
    EXPECT_EQ(listed(app), (std::vector<std::string>{file("three.png"), file("one.png"), file("two.png")}));
    EXPECT_EQ(menu_captions(app), (std::vector<std::string>{"&1  three.png  (" + dir + ")",
                                                            "&2  one.png  (" + dir + ")", "", "&Clear List"}));
    // The second entry shown is the second that exists.
    qvf_process_menu_click(app->recent_menu_item[1], app);
    EXPECT_STREQ(al_path_cstr(app->file_path, '/'), file("one.png").c_str());
}

}  // namespace
