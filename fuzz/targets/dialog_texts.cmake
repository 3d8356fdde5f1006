qv_add_fuzz(dialog_texts LIBS qv_app)
