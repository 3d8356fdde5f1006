qv_add_fuzz(qvml_read LIBS qv_model)
