qv_add_fuzz(rtf LIBS qv_model)
