#pragma once
// The functions of web_library.js, as the C++ side calls them.
extern "C" {
int rm_gl_init();
void rm_frame_size(int* w, int* h);
// The safe area's insets in canvas pixels: top, right, bottom, left.
void rm_safe_area(float* insets);
// Where the frame's clipped runs of quads are kept (canvas pixels from the bottom left); w 0: nowhere.
void rm_frame_clip(int x, int y, int w, int h);
// `smooth`: the frame has meshes, drawn multisampled; rm_frame_end puts it on the canvas.
void rm_frame_begin(float r, float g, float b, int smooth);
void rm_frame_end();
// The time a frame took from its events to the end of drawing, and whether it
// drew anything, for the page's figures.
void rm_frame_done(double ms, int drawn);
int rm_sprite_native(const char* name, int* w, int* h);
int rm_sprite_texture(const char* name, int w, int h);
int rm_text_texture(const char* text, int px, unsigned color, unsigned outline, int bold, int wrap, int align,
                    int* w, int* h);
void rm_texture_free(int id);
void rm_draw_quads(const float* verts, int vertCount, const int* runs, int runCount);
int rm_mesh_upload(const float* data, int vertCount);
void rm_mesh_free(int id);
void rm_mesh_draw(int id, const float* params, int lit, int smooth, int ortho, int blended);
// Drawing goes into a w x h framebuffer until rm_capture_end writes it to `path`.
int rm_capture_begin(int w, int h);
int rm_capture_end(const char* path);
void rm_input_start();
int rm_input_take(void* buf, int max);
double rm_now();
void rm_keep_awake(int on);
void rm_vibrate(int ms);
int rm_can_vibrate();
void rm_share(const char* path, const char* title, const char* text);
void rm_storage_changed();
int rm_audio_start();
int rm_audio_play(const char* clip, float volume, int loop);
void rm_audio_stop(int id);
int rm_audio_playing(int id);
void rm_audio_volume(float v);
void rm_http_get(int id, const char* url, int connectMs, int totalMs, int maxBytes);
// headers: "Name: value" lines joined with "\n".
void rm_http_post(int id, const char* url, const char* body, int bodyLength, const char* headers, int connectMs,
                  int totalMs, int maxBytes);
void rm_http_abort(int id);
int rm_is_web_address(const char* url);
}
