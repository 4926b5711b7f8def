// Variables of configuration rows that the modules reading them do not
// define, grouped by the module that owns each; a module may take its group
// over (with the types it needs), and the group then leaves this file.
#ifndef M_CONFIGVARS_H
#define M_CONFIGVARS_H

#include "sounds.h"

// Owned by cl_main (the network client).
extern int cl_extrapolate_player_positions;

// Owned by d_deh (the patch reader).
extern int deh_apply_cheats;

// Owned by d_main (the start-up sequence).
extern const char *wadfile_1, *wadfile_2, *dehfile_1, *dehfile_2;

// Owned by f_wipe (the melt wipe).
extern int render_wipescreen;


// Owned by g_demo (demo recording and playback).
extern int default_demo_insurance, demo_smoothturns, demo_smoothturnsfactor,
    demo_overwriteexisting;

// Owned by g_demoex (the extended demo footer and demo patterns).
extern int default_demo_extendedformat;
extern const char *demo_demoex_filename, *getwad_cmdline;
extern const char *demo_patterns_list_def[9];
// The demo pattern list: its prefix, live entries and their count.
extern const char *demo_patterns_mask;
extern const char **demo_patterns_list;
extern int demo_patterns_count;

// Owned by gl_detail (OpenGL detail textures).
extern int gl_allow_detail_textures, gl_detail_maxdist;


// Owned by gl_hires (OpenGL high-resolution textures).
extern int gl_hires_24bit_colormap, gl_texture_internal_hires, gl_texture_external_hires,
    gl_hires_override_pwads;
extern const char *gl_texture_hires_dir;

// Owned by gl_hqresize (OpenGL texture upscaling).
extern int gl_texture_hqresize, gl_texture_hqresize_textures, gl_texture_hqresize_sprites,
    gl_texture_hqresize_patches;

// Owned by gl_light (OpenGL light and fog modes).
extern int gl_lightmode_default, gl_light_ambient, gl_fog, gl_fog_color;

// Owned by gl_main (the OpenGL renderer).
extern int gl_compatibility, gl_arb_multitexture_default, gl_arb_texture_compression_default,
    gl_arb_texture_non_power_of_two_default, gl_ext_arb_vertex_buffer_object_default,
    gl_arb_pixel_buffer_object_default, gl_arb_shader_objects_default,
    gl_ext_blend_color_default, gl_arb_framebuffer_object_default,
    gl_ext_packed_depth_stencil_default, gl_ext_texture_filter_anisotropic_default,
    gl_use_stencil_default, gl_use_display_lists, gl_clear, gl_ztrick, gl_nearclip,
    gl_texture_filter, gl_sprite_filter, gl_patch_filter, gl_texture_filter_anisotropic,
    gl_sprite_offset_default, gl_sprite_blend, gl_mask_sprite_threshold,
    gl_use_paletted_texture, gl_use_shared_texture_palette, health_bar,
    health_bar_full_length, health_bar_red, health_bar_yellow, health_bar_green,
    render_multisampling, gl_spriteclip, gl_spriteclip_threshold, gl_sprites_frustum_culling,
    gl_zell_colormaps_default, gl_motionblur, gl_blend_animations;
extern const char *gl_tex_format_string, *gl_motionblur_min_speed, *gl_motionblur_min_angle,
    *gl_motionblur_att_a, *gl_motionblur_att_b, *gl_motionblur_att_c;

// Owned by gl_shadow (OpenGL blob shadows).
extern int gl_shadows, gl_shadows_maxdist, gl_shadows_factor;

// Owned by gl_sky (the OpenGL sky).
extern int gl_skymode, gl_sky_detail;

// Owned by gl_texture (the OpenGL texture cache).
extern int gl_color_mip_levels;

// Owned by hu_stuff (the heads-up display).
extern const char *chat_macros[10];
extern int map_point_coordinates, map_level_stat, hudcolor_titl, hudcolor_xyco,
    hudcolor_mapstat_title, hudcolor_mapstat_value, hudcolor_mapstat_time, hudcolor_mesg,
    hudcolor_chat, hudcolor_list, hud_msg_lines, hud_list_bgon, health_red, health_yellow,
    health_green, armor_red, armor_yellow, armor_green, ammo_red, ammo_yellow,
    ammo_colour_behaviour, hud_num, hud_displayed, hudadd_gamespeed, hudadd_leveltime,
    hudadd_demotime, hudadd_secretarea, hudadd_smarttotals, hudadd_demoprogressbar,
    hudadd_crosshair, hudadd_crosshair_scale, hudadd_crosshair_color,
    hudadd_crosshair_health, hudadd_crosshair_target, hudadd_crosshair_target_color,
    hudadd_crosshair_lock_target;

// Owned by i_capture (video capture).
extern int cap_remove_tempfiles;
extern const char *cap_soundcommand, *cap_videocommand, *cap_muxcommand, *cap_tempfile1,
    *cap_tempfile2;


// Owned by i_system (process exit and the end text screen).
extern int envorn_mode;


// Owned by m_menu (the menus).
extern int menu_background, showMessages, screenblocks;

// Owned by m_misc (screenshots).
extern const char *screenshot_dir;

// Owned by mus_fluidsynth (the FluidSynth player).
extern int mus_fluidsynth_gain;
extern const char *snd_soundfont;

// Owned by mus_portmidi (the PortMidi player).
extern const char *snd_mididev;


// Owned by r_screenmultiply (screen multiply).
extern int render_interlaced_scanning;

// Owned by r_smp (the second drawing thread).
extern int use_smp_default;

// Owned by st_stuff (the status bar).
extern int sts_always_red, sts_pct_always_gray, sts_traditional_keys, palette_ondamage,
    palette_onbonus, palette_onpowers;

// Owned by sv_main (the network server).
extern int sv_limit_player_commands;

#endif
