qv_add_fuzz(picture_decode LIBS qv_model)
