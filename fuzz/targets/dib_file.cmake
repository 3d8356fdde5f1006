qv_add_fuzz(dib_file LIBS qv_model)
