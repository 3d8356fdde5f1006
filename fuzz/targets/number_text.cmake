qv_add_fuzz(number_text LIBS qv_model)
