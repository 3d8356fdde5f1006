qv_add_fuzz(field_codes LIBS qv_model)
