qv_add_fuzz(clipboard_metafile LIBS qv_app)
